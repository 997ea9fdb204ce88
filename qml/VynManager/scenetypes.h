#ifndef SCENETYPES_H
#define SCENETYPES_H

// Registers the C++ types of the VynManager module, the names its
// components import with "import VynManager 1.0": the controller's root
// (KarCtrl), the connection and playback parts for their states
// (`KarConnection.Online`, `KarPlayback.Playing`), the background audio
// server, and the catalogue's enumerations of sceneenums.h.  None of them
// can be made from QML: the program makes each object once and publishes
// it, and a second controller would open a second connection to the device.
// The program and the scene's tests call this once, before the first scene
// loads, so the tests see the very types the program registers.
void registerSceneTypes();

#endif // SCENETYPES_H
