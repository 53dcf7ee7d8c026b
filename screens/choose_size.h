/*
 * Declares ChooseSize, which takes no arguments and returns nothing to its caller.
 */
#pragma once

void ChooseSize();
