#pragma once

#include <cstdint>
#include <string>

#include <qw/Recording.h>
#include <qw/detail/SaveMacros.h>

namespace qw {

class Object;

/// A hash of what the world's rules decide about an object: its type, the
/// exact bit patterns of its position and velocity (cells, cells per step),
/// and its altitude. Equal on every platform for equal states.
std::uint32_t hashObjectState(const Object& object);

/// The world's state after step `step`: every object's type (spaces and
/// control characters as '_', at most 64 characters) and hash in the world's
/// order, and a hash of them all.
Recording::Check checkWorld(int step);

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
