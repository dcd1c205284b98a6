#pragma once

#include <qw/detail/SaveMacros.h>

namespace qw {

/// How drawCh(), drawString() with a Color and character-art frames turn a
/// byte into the character drawn.
enum class CodePage {
  Default,  ///< a one-byte string's character in the default locale (ASCII as it is)
  Cp437,    ///< the IBM PC's glyphs for bytes 1 to 31 and 128 to 255 (box drawing,
            ///< blocks, card suits ...); other bytes as Default
};

/// The code point the IBM PC's code page 437 draws for `byte`: the glyphs of
/// bytes 1 to 31 and 128 to 255 (1 is U+263A, 179 U+2502, 219 U+2588); any
/// other byte is its own code point.
char32_t cp437CodePoint(unsigned char byte);

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
