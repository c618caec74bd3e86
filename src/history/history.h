// The results history: recorded runs, their file history.json, and where that file lives.
#pragma once

#include "history/history_entry.h"
#include "history/history_path.h"
#include "history/history_store.h"
