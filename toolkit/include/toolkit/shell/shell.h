// Everything of the app shell: application widget, navigator and routes, dialogs and sheets,
// snack bars, scaffold and bars, themes, localisations, observable models, animation.
#pragma once

#include "toolkit/shell/animation.h"
#include "toolkit/shell/app.h"
#include "toolkit/shell/change_notifier.h"
#include "toolkit/shell/dialogs.h"
#include "toolkit/shell/icon_glyph.h"
#include "toolkit/shell/localizations.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/shell/snack_bar.h"
#include "toolkit/shell/theme.h"
