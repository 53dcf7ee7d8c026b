/*
 * Takes no arguments and returns nothing, so inputs and results live in shared state.
 */
#pragma once

void FlashPalette();
void FadeOut();
