#pragma once
// Everything about keys in one include: codes, slots and the key table, the conversions to
// virtual keys, usages and key actions, the media keys, the main window's key buttons and the
// key names of the language file.
#include "model/key_button_map.h"
#include "model/key_conversions.h"
#include "model/key_names.h"
#include "model/key_table.h"
#include "model/media_keys.h"
