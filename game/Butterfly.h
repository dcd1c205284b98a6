/*
 * Declares an insect that adds only a constructor to Insect.
 */
#pragma once

#include "Insect.h"

class Butterfly : public Insect {
 public:
  Butterfly();
};
