#include <QtTest>
class CupRunTest : public QObject { Q_OBJECT };
QTEST_MAIN(CupRunTest)
#include "tst_cuprun.moc"
