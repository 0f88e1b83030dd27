// The filter's context on Windows: a WGL OpenGL 4.1 core context, made current on the calling
// thread's hidden window (host/wgl_context.h). Enter remembers the calling thread's context and device context, Leave
// puts both back (or none), so an editor's own drawing on that thread goes on undisturbed.
#include "frei0r/filter_context.h"

#include "host/wgl_context.h"

namespace qvfrei0r {
namespace {

class WglFilterContext final : public FilterContext {
public:
    bool Make(std::string* error) { return gl_.Create(error); }

protected:
    bool Enter(std::string* error) override {
        previous_ = qvhost::CurrentWgl();
        return gl_.MakeCurrent(error);
    }
    void Leave() override { qvhost::RestoreWgl(previous_); }

private:
    qvhost::WglContext gl_;
    qvhost::WglCurrent previous_;  // the calling thread's, as Enter found them
};

}  // namespace

std::unique_ptr<FilterContext> FilterContext::Create(std::string* error) {
    auto context = std::make_unique<WglFilterContext>();
    if (!context->Make(error)) return nullptr;
    return context;
}

}  // namespace qvfrei0r
