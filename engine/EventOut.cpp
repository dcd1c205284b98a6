#include <qw/EventOut.h>

namespace qw {

EventOut::EventOut() {
  setType(OUT_EVENT);
}

}  // namespace qw
