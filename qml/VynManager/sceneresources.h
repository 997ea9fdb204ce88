#ifndef SCENERESOURCES_H
#define SCENERESOURCES_H

// Registers the scene's resources (components, images, the window icon and
// the Russian catalogue) with Qt's resource system.  They live in a static
// library, whose registration a linker would otherwise drop, so every
// program that loads the scene calls this once, before it does.  Calling it
// again does no harm.
void initSceneResources();

#endif
