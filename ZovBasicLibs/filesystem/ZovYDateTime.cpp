#include "ZovYDateTime.h"

ZovYDateTime::ZovYDateTime() {
    value.SetDateTime(0, 0, 0, 0, 0, 0);  // rejected: the value starts invalid
}

ZovYDateTime::~ZovYDateTime() {}

bool ZovYDateTime::SetFromFileTime(const FILETIME& t) {
    value = t;
    return value.GetStatus() == COleDateTime::valid;
}
