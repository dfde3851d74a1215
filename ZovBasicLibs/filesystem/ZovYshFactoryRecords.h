// The file-system library's part in the core library's interface registry: its two factory records
// and the hook through which ZovZInterfaceRegistry::Init registers them. The core library knows
// nothing of the wrappers; a global object here hands it the hook before the program starts.
#pragma once

// Registers the persist-file factory, then the shortcut factory.
void ZovYshRegisterFactories();
