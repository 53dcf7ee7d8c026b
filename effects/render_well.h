/*
 * Drawing steps without parameters or results; what they work on is state held outside the calls.
 */
#pragma once

void FillRowStart();
void RenderWell();
void AdvanceFlicker();
void ComputeShift();
