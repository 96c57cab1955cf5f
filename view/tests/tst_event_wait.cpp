// The wait for a contestant inside the event loop: it serves events all the while and
// ends when the descriptor becomes readable, the time is up or it is told to stop.
#include <unistd.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "zolva/EventWait.h"

using namespace zolva;

namespace {

// A descriptor that a timer makes readable, standing in for a program that ends.
class Pipe {
 public:
  Pipe() { QVERIFY(::pipe(ends_) == 0); }
  ~Pipe() {
    ::close(ends_[0]);
    ::close(ends_[1]);
  }
  int ReadEnd() const { return ends_[0]; }
  void MakeReadable() { QVERIFY(::write(ends_[1], "x", 1) == 1); }

 private:
  int ends_[2] = {-1, -1};
};

enum class Ending { Descriptor, Time, Stop };

constexpr int LongMs = 20000;  // a wait that must not run out in these tests

}  // namespace

class TestEventWait : public QObject {
  Q_OBJECT

 private slots:
  void endsAndServesEvents_data() {
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<bool>("withDescriptor");
    QTest::newRow("the descriptor becomes readable") << Ending::Descriptor << true;
    QTest::newRow("the time is up, with a descriptor") << Ending::Time << true;
    QTest::newRow("the time is up, without a descriptor") << Ending::Time << false;
    QTest::newRow("an event handler stops it") << Ending::Stop << true;
    QTest::newRow("an event handler stops it, without a descriptor") << Ending::Stop << false;
  }
  void endsAndServesEvents() {
    QFETCH(Ending, ending);
    QFETCH(bool, withDescriptor);
    Pipe pipe;
    bool stop = false;
    int served = 0;
    // Events keep coming during the wait; the ending comes after some of them.
    QTimer ticks;
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
      if (++served != 5) return;
      if (ending == Ending::Descriptor) pipe.MakeReadable();
      if (ending == Ending::Stop) stop = true;
    });
    ticks.start();
    QElapsedTimer clock;
    clock.start();
    WaitServingEvents(withDescriptor ? pipe.ReadEnd() : -1, ending == Ending::Time ? 50 : LongMs,
                      stop);
    QVERIFY(clock.elapsed() < LongMs);
    QVERIFY(served >= (ending == Ending::Time ? 1 : 5));
    if (ending == Ending::Time) {
      QVERIFY(clock.elapsed() >= 50);
    }
  }

  // A program that has ended by the time the wait begins still lets the pending events run.
  void pendingEventsRunWhenTheProgramHasAlreadyEnded() {
    Pipe pipe;
    pipe.MakeReadable();
    bool served = false;
    QTimer::singleShot(0, [&] { served = true; });
    bool stop = false;
    WaitServingEvents(pipe.ReadEnd(), LongMs, stop);
    QVERIFY(served);
  }

  void alreadyStoppedReturnsAtOnce() {
    bool stop = true;
    bool served = false;
    QTimer::singleShot(0, [&] { served = true; });
    WaitServingEvents(-1, LongMs, stop);
    QVERIFY(!served);
    QTRY_VERIFY(served);
  }

  // Runs last: the application stays told to quit for the rest of this program.
  void stillWaitsOnceTheApplicationIsQuitting() {
    QCoreApplication::exit(0);
    Pipe pipe;
    int served = 0;
    QTimer ticks;
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
      if (++served == 5) pipe.MakeReadable();
    });
    ticks.start();
    bool stop = false;
    WaitServingEvents(pipe.ReadEnd(), LongMs, stop);
    QVERIFY(served >= 5);
  }
};

QTEST_MAIN(TestEventWait)
#include "tst_event_wait.moc"
