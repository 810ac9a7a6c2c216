#pragma once
// Everything the game asks of its engine: objects and components, transforms, checked references,
// frame tasks, time, scenes, templates, trigger volumes, random, input and the application.
#include "platform/engine_application.h"
#include "platform/engine_component.h"
#include "platform/engine_gameobject.h"
#include "platform/engine_input.h"
#include "platform/engine_math.h"
#include "platform/engine_object.h"
#include "platform/engine_physics.h"
#include "platform/engine_random.h"
#include "platform/engine_scene.h"
#include "platform/engine_task.h"
#include "platform/engine_templates.h"
#include "platform/engine_time.h"
#include "platform/engine_transform.h"
