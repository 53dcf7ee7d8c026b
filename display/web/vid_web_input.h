// The page's input as its display takes it (vid_web_input.cpp): from the
// page through VID_WebInput (vid_web.h), to the machine at each frame
// boundary.
#pragma once
#include <vector>

#include "vid_backend.h"

// The display opened, paced or not, with these bindings; hidden: the tab
// is hidden from the start.
void VID_WebOpenInput(const std::vector<Binding>& bindings, bool paced, bool hidden);
void VID_WebCloseInput();
// What the page handed in since the last call, and the pads' changes.
void VID_WebTakeInput(VideoEvents* events);
