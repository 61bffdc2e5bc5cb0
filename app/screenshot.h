// Saves a picture of a window as a PNG file, for people to look at after a check run.
#pragma once

#include <string>

class TControl;

bool SaveWindowPicture(TControl& window, const std::string& pngPath);
