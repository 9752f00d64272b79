#pragma once
// Counts every operator new (every form) of the test binary that links this file, so a test can check that
// a per-frame path allocates nothing. Link `kinora_test_allocations` into that binary only.
namespace kn::test {

// Allocations so far, from any thread.
long Allocations();

}  // namespace kn::test
