// qv-frei0r-mlt-list: an editor's effect list beside a drawing instance, with the real libmlt in
// the same process. An instance of the filter (loaded as MLT loads it, the same library) draws
// a frame; then libmlt is asked for the filter's description (mlt_repository_metadata, as
// Kdenlive's and Shotcut's effect lists do; MLT makes an instance of its own for it and ends
// with f0r_deinit), and a filter is made and closed through libmlt. After each, the first
// instance must still draw (change pixels) and answer its controls. Exit 0 when it does, 1 when
// not, 77 when libmlt has no frei0r module.
//   qv-frei0r-mlt-list [--filter PATH]   (FREI0R_PATH must hold the filter's folder)
#include <framework/mlt.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "testhost/animated_sample.h"
#include "frei0r/frei0r_library.h"

namespace {

constexpr int kWidth = 48, kHeight = 32;

// Pixels of the filtered frame `frame` of the sample that differ from its input.
int ChangedPixels(const qvfrei0r::Frei0rApi& api, f0r_instance_t instance, int frame) {
    const qvhost::Image in = qvtesthost::MakeAnimatedSample(kWidth, kHeight, frame, 25.0);
    std::vector<uint8_t> out(in.rgba.size());
    api.update(instance, frame / 25.0, reinterpret_cast<const uint32_t*>(in.rgba.data()),
               reinterpret_cast<uint32_t*>(out.data()));
    int changed = 0;
    for (size_t p = 0; p < out.size(); p += 4) changed += std::memcmp(&out[p], &in.rgba[p], 4) != 0;
    return changed;
}

}  // namespace

int main(int argc, char** argv) {
    std::string path = QV_FREI0R_PATH;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--filter") path = argv[i + 1];
    std::string error;
    const qvfrei0r::Frei0rApi api = qvfrei0r::LoadFrei0r(path, &error);
    if (!api.ready) {
        std::fprintf(stderr, "qv-frei0r-mlt-list: %s\n", error.c_str());
        return 1;
    }
    f0r_instance_t drawing = api.construct(kWidth, kHeight);
    if (drawing == nullptr) return 1;
    const char* night = "Night";
    api.set(drawing, &night, 0);
    int frame = 0;
    const int before = ChangedPixels(api, drawing, frame++);

    mlt_repository repository = mlt_factory_init(nullptr);
    if (repository == nullptr) return 77;
    mlt_profile profile = mlt_profile_init(nullptr);
    bool ok = before > 0;
    std::printf("before: %d of %d pixels changed\n", before, kWidth * kHeight);
    const struct {
        const char* what;
        bool (*act)(mlt_repository, mlt_profile);
    } steps[] = {
        {"the effect list's description",
         [](mlt_repository r, mlt_profile) {
             return mlt_repository_metadata(r, mlt_service_filter_type, "frei0r.quor_vantor") != nullptr;
         }},
        {"a filter made and closed",
         [](mlt_repository, mlt_profile p) {
             mlt_filter filter = mlt_factory_filter(p, "frei0r.quor_vantor", nullptr);
             if (filter == nullptr) return false;
             mlt_filter_close(filter);
             return true;
         }},
    };
    for (const auto& step : steps) {
        if (!step.act(repository, profile)) {
            std::printf("%s: libmlt does not know frei0r.quor_vantor (FREI0R_PATH?)\n", step.what);
            return 77;
        }
        const int changed = ChangedPixels(api, drawing, frame++);
        double blur = -1.0;
        api.get(drawing, &blur, 1);
        const char* palette = nullptr;
        api.get(drawing, &palette, 0);
        const bool answered = blur == 0.25 && palette != nullptr && std::strcmp(palette, "Night") == 0;
        std::printf("after %s: %d of %d pixels changed, controls %s\n", step.what, changed, kWidth * kHeight,
                    answered ? "answered" : "not answered");
        ok = ok && changed > 0 && answered;
    }
    api.destruct(drawing);
    mlt_profile_close(profile);
    mlt_factory_close();
    return ok ? 0 : 1;
}
