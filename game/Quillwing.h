/*
 * Declares an insect kind that differs from its base only in construction.
 */
#pragma once

#include "Insect.h"

class Quillwing : public Insect {
 public:
  Quillwing();
};
