#include "engine/ui/SpriteRenderer.h"
