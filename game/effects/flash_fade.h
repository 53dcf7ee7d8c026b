// Whole-palette transitions.
#pragma once

// Blends entries 1 to 255 into a grey ramp, holds it, and blends them back
// to exactly what they were; entry 0 is never written.
void FlashPalette();
// Scales every entry, entry 0 included, down to black in 64 steps.
void FadeOut();
