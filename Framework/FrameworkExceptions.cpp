#include "FrameworkExceptions.h"

void AfxThrowMemoryException() { throw new CMemoryException(); }

void AfxThrowResourceException() { throw new CResourceException(); }
