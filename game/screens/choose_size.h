/*
 * Lets the player pick the well's size, left in WellW and WellH.
 */
#pragma once

void ChooseSize();
