#pragma once
// Every concrete action: interval (move, scale, rotate, fade, jump, tint, delay, blink, float),
// instant (call, show, hide, place, remove), composite (sequence, spawn, repeat) and ease.
#include "engine/action/Action.h"
#include "engine/action/ActionComposite.h"
#include "engine/action/ActionEase.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
