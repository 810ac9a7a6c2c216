#pragma once
// Hands memory the allocator keeps after peers went (their queues, sessions) back to the system, so
// what an attacker made the service hold does not stay resident once the attacker has gone.
namespace sa::budget {

void ReturnFreedMemory();

}  // namespace sa::budget
