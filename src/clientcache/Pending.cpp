// Operations of this folder that are declared and not built yet. Each fails with an error that names it.

#include "storage/Pending.h"
