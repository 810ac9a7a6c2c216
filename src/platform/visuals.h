#pragma once
// What a scene shows and plays beyond the UI, as models render turns into pixels and sound: sprites
// with a tint and drawing order, material colours, the orthographic main camera, animators (bool and
// trigger parameters), audio sources (play, play once, stop, play at a point) over a replaceable
// audio backend, and particle effects.
#include "engine/ui/Animator.h"
#include "engine/ui/AnimatorController.h"
#include "engine/ui/AudioBackend.h"
#include "engine/ui/AudioSource.h"
#include "engine/ui/Camera.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/SilentAudioBackend.h"
#include "engine/ui/SpriteRenderer.h"
