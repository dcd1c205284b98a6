#pragma once

#include <string>

// Plays the sound loaded under `label` once, not looping; a label with no
// sound loaded plays nothing and is no error (the resource manager's look-up
// logs the miss).
void playSound(const std::string& label);
