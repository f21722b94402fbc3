// The installer as the engine's host: its listing fills the entry table, and
// its overwrite questions decide about existing files. The driver sets it for
// each of its engine calls.
#pragma once
#include "engine/host.h"

extern const EngineHost installer_engine_host;
