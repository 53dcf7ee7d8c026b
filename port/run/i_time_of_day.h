// The real time of day, which starts the clock of a run that is not told
// another: the machine itself only ever counts game time.
#pragma once

// Seconds since midnight for the local time of day, to the millisecond.
double I_TimeOfDay();
