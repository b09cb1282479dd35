// The harness program with the real backends: the shared registry fixture
// (model_test_env) resets the recording backend, which is not there.
namespace recording_backend {
void reset() {}
} // namespace recording_backend
