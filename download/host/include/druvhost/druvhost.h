/* Every operation of the download manager's host libraries. */
#ifndef DRUVHOST_DRUVHOST_H
#define DRUVHOST_DRUVHOST_H

#include "druvhost/tipos.h"
#include "druvhost/base.h"
#include "druvhost/textos.h"
#include "druvhost/dialogos.h"
#include "druvhost/sistema.h"
#include "druvhost/shell.h"

#endif
