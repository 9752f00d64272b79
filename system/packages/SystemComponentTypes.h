#pragma once
// Registers the system's component types that effect templates may carry with the engine's
// component registry. Each subsystem declares its own types in a Register<Subsystem>ComponentTypes
// function called from here. Idempotent; main thread, before templates are read.
namespace kinora {

void RegisterSystemComponentTypes();

}  // namespace kinora
