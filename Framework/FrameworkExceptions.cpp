#include "FrameworkExceptions.h"

void AfxThrowMemoryException() { throw new CMemoryException(); }

void AfxThrowResourceException() { throw new CResourceException(); }

void AfxThrowFileException(long osError) { throw new CFileException(osError); }
