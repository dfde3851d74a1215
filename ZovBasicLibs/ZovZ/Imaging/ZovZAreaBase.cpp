#include "ZovZAreaBase.h"

ZovZRealZoom::~ZovZRealZoom() {
    delete[] firstBuffer;
    firstBuffer = nullptr;
    delete[] secondBuffer;
    secondBuffer = nullptr;
    value = 0;
    ready = false;
}
