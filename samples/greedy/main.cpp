// greedy.exe: wins when it can, blocks an immediate loss, otherwise plays the centre.

#include "Greedy.h"
#include "zolva/samples/Contestant.h"

int main() { return zolva::samples::RunContestant("Greedy sample", zolva::samples::GreedyMove); }
