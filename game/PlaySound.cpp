/*
 * Looks the label up on each call, so callers hold no sound pointers.
 */
#include "PlaySound.h"

#include <qw/ResourceManager.h>
#include <qw/Sound.h>

void playSound(const std::string& label) {
  qw::Sound* p_sound = qw::ResourceManager::getInstance().getSound(label);
  if (p_sound != nullptr)
    p_sound->play(false);
}
