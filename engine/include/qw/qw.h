#pragma once

/// The whole engine in one include: every public header of <qw/...>.

#include <qw/Animation.h>
#include <qw/Box.h>
#include <qw/Clock.h>
#include <qw/Color.h>
#include <qw/DisplayManager.h>
#include <qw/Event.h>
#include <qw/EventCollision.h>
#include <qw/EventKeyboard.h>
#include <qw/EventMouse.h>
#include <qw/EventOut.h>
#include <qw/EventStep.h>
#include <qw/Frame.h>
#include <qw/FrameBuffer.h>
#include <qw/GameManager.h>
#include <qw/InputManager.h>
#include <qw/LogManager.h>
#include <qw/Manager.h>
#include <qw/Music.h>
#include <qw/Object.h>
#include <qw/ObjectList.h>
#include <qw/ResourceManager.h>
#include <qw/Sound.h>
#include <qw/Sprite.h>
#include <qw/SpriteFile.h>
#include <qw/TimeSource.h>
#include <qw/Vector.h>
#include <qw/Version.h>
#include <qw/WorldManager.h>
#include <qw/utility.h>
