#ifndef HISTORYCATALOGUE_H
#define HISTORYCATALOGUE_H

#include "historyrecorder.h"

class MediaDB;

// The recorder's catalogue look-up over the window's catalogue.  db must
// outlive the recorder.
HistoryRecorder::CatalogueLookup historyCatalogueLookup(MediaDB *db);

#endif // HISTORYCATALOGUE_H
