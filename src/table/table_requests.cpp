// The requests are signals only; this file gives the header its meta-object code.
#include "table/table_requests.h"
