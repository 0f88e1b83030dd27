/*
 * Runs an FFGL plug-in as an OBS video filter. RegisterPluginFilter loads the library, builds its
 * controls and hands OBS the callbacks, which find their plug-in through the type data, so one set
 * of functions serves both kinds. Update turns settings into values under a lock; Render draws the
 * source into a texture, has RunPlugin pass on the values and produce a frame, and draws the
 * result. When the plug-in gives no frame, the source's own picture is shown instead. The plug-in
 * instance and GL objects are made while rendering, when first needed, and go in Destroy.
 */
#include "obs/plugin_filter.h"

#include <sys/stat.h>

#include <mutex>

#include "obs/frame_copy.h"
#include "obs/gl_state_keeper.h"
#include "obs/graphics_support.h"

namespace qvobs {
namespace {

void FF_CALL PluginLog(char* message) { blog(LOG_INFO, "[quor-vantor] plug-in: %s", message ? message : ""); }

// One filter on one source.
struct FilterInstance {
    // Points to the module's object, which is not owned and must outlive the instance.
    PluginFilter* filter = nullptr;
    obs_source_t* source = nullptr;

    std::mutex settingsLock;  // update() runs on OBS's UI thread, rendering on the graphics thread
    // One value per entry of filter->controls, in the same order; RunPlugin pairs them by index.
    std::vector<float> values;
    bool valuesChanged = true;

    // The graphics thread's own.
    FFInstanceID plugin = nullptr;
    // Set when the plug-in does not start and not cleared again, so this instance does not retry
    // on later frames.
    bool failed = false;
    uint32_t width = 0, height = 0;
    gs_texrender_t* texrender = nullptr;
    gs_texture_t* output = nullptr;
    FrameCopy copy;
};

// On OpenGL, OBS gives a pointer to the texture's name here; Render gets this far after
// GraphicsSupportsPlugins has ruled out Direct3D.
GLuint GlName(gs_texture_t* texture) { return *static_cast<const GLuint*>(gs_texture_get_obj(texture)); }

const char* Name(void* typeData) { return static_cast<PluginFilter*>(typeData)->kind->name; }

void Update(void* data, obs_data_t* settings) {
    auto* f = static_cast<FilterInstance*>(data);
    std::vector<float> values;
    // Read before the lock is taken, so the graphics thread waits for no more than a move.
    for (const FilterControl& c : f->filter->controls) values.push_back(ValueFromSettings(settings, c));
    std::lock_guard<std::mutex> lock(f->settingsLock);
    f->values = std::move(values);
    f->valuesChanged = true;
}

void* Create(obs_data_t* settings, obs_source_t* source) {
    auto* f = new FilterInstance;
    f->filter = static_cast<PluginFilter*>(obs_source_get_type_data(source));
    f->source = source;
    // Fills the values before the first frame; the plug-in itself waits for RunPlugin, where the
    // size is known and the GL context is current.
    Update(f, settings);
    return f;
}

void Destroy(void* data) {
    auto* f = static_cast<FilterInstance*>(data);
    obs_enter_graphics();
    // Without an instance the copy holds nothing either, as RunPlugin calls Prepare after the
    // plug-in has started.
    if (f->plugin != nullptr) {
        GlStateKeeper keeper;
        keeper.Capture();
        GlStateKeeper::EnterPluginState();
        f->filter->plugin.Deinstantiate(f->plugin);
        f->copy.Release();
        keeper.Restore();
    }
    // Both destroy calls accept null, as in a filter that has not drawn yet.
    gs_texrender_destroy(f->texrender);
    gs_texture_destroy(f->output);
    obs_leave_graphics();
    delete f;
}

// data is not used, so the list is the same with or without an instance.
obs_properties_t* Properties(void* data, void* typeData) {
    auto* filter = static_cast<PluginFilter*>(typeData);
    obs_properties_t* properties = obs_properties_create();
    AddProperties(properties, filter->controls, *filter->kind);
    return properties;
}

void Defaults(void* typeData, obs_data_t* settings) {
    SetDefaults(settings, static_cast<PluginFilter*>(typeData)->controls);
}

// The filter's input (the source, or the filter before this one) into the texrender.
bool RenderInput(FilterInstance* f, obs_source_t* target, obs_source_t* parent) {
    if (f->texrender == nullptr) f->texrender = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
    // A texrender takes one begin per reset; without this the next frame's begin would fail.
    gs_texrender_reset(f->texrender);
    gs_blend_state_push();
    // Replaces the pixels, alpha included, instead of mixing them with the cleared target.
    gs_blend_function(GS_BLEND_ONE, GS_BLEND_ZERO);
    const bool begun = gs_texrender_begin(f->texrender, f->width, f->height);
    if (begun) {
        vec4 clear;
        vec4_zero(&clear);
        gs_clear(GS_CLEAR_COLOR, &clear, 0.0f, 0);
        // Upside down: OBS's first row is the picture's top, an FFGL texture's is its bottom.
        gs_ortho(0.0f, static_cast<float>(f->width), static_cast<float>(f->height), 0.0f, -100.0f, 100.0f);
        const uint32_t flags = obs_source_get_output_flags(target);
        // A source that draws through an effect (image_source) needs the default effect's loop.
        if (target == parent && (flags & (OBS_SOURCE_CUSTOM_DRAW | OBS_SOURCE_ASYNC)) == 0)
            obs_source_default_render(target);
        else
            obs_source_video_render(target);
        gs_texrender_end(f->texrender);
    }
    // Outside the branch, to match the push even when begin failed.
    gs_blend_state_pop();
    return begun;
}

// The plug-in's frame into f->output, between OBS's state and back. False when it drew nothing.
bool RunPlugin(FilterInstance* f, bool resized) {
    std::vector<float> values;
    bool changed = false;
    {
        // Flag and values are handled under one lock: an update that comes later raises the flag
        // again and reaches the next frame.
        std::lock_guard<std::mutex> lock(f->settingsLock);
        changed = f->valuesChanged;
        if (changed) values = f->values;
        f->valuesChanged = false;
    }
    const qvhost::PluginLibrary& plugin = f->filter->plugin;
    GlStateKeeper keeper;
    keeper.Capture();
    GlStateKeeper::EnterPluginState();
    bool drawn = false;
    if (f->plugin == nullptr) {
        f->plugin = plugin.Instantiate(static_cast<int>(f->width), static_cast<int>(f->height));
        if (f->plugin == nullptr) {
            f->failed = true;
            blog(LOG_WARNING, "[quor-vantor] %s did not start at %ux%u: the picture passes through", f->filter->kind->name,
                 f->width, f->height);
        }
        changed = true;  // a new instance gets every value
    } else if (resized) {
        plugin.Resize(f->plugin, static_cast<int>(f->width), static_cast<int>(f->height));
    }
    if (f->plugin != nullptr &&
        f->copy.Prepare(static_cast<int>(f->width), static_cast<int>(f->height), GlName(f->output))) {
        if (changed) {
            if (values.empty()) {
                std::lock_guard<std::mutex> lock(f->settingsLock);
                values = f->values;
            }
            for (size_t i = 0; i < values.size(); ++i)
                plugin.SetParameter(f->plugin, f->filter->controls[i].info.index, values[i]);
        }
        // OBS counts nanoseconds, the plug-in gets seconds: 2,500,000,000 becomes 2.5.
        plugin.SetTime(f->plugin, static_cast<double>(obs_get_video_frame_time()) / 1e9);
        f->copy.CopyIn(GlName(gs_texrender_get_texture(f->texrender)));
        // Bound after CopyIn, whose blit can leave another framebuffer bound.
        glBindFramebuffer(GL_FRAMEBUFFER, f->copy.OutputFramebuffer());
        glViewport(0, 0, static_cast<GLsizei>(f->width), static_cast<GLsizei>(f->height));
        // The used size and the allocated size are equal, as the input texture has no padding.
        const FFGLTextureStruct input{f->width, f->height, f->width, f->height, f->copy.InputTexture()};
        drawn = plugin.ProcessFrame(f->plugin, input, f->copy.OutputFramebuffer());
    }
    // Reached on failure too, so OBS gets its state back whatever happened above.
    keeper.Restore();
    return drawn;
}

// The plug-in's picture (or, when it drew nothing, OBS's own), drawn as OBS draws a filter's
// output: through its default effect, bytes as they are, turned back the right way up. Both
// are premultiplied, as OBS composes and as the plug-in takes and gives its pictures: the
// caller's blending (the scene item's blend mode) applies as to any filter's output.
void DrawTexture(gs_texture_t* texture, uint32_t width, uint32_t height) {
    gs_effect_t* effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
    gs_eparam_t* image = gs_effect_get_param_by_name(effect, "image");
    const bool srgb = gs_framebuffer_srgb_enabled();
    // With this on, GL would encode the bytes as sRGB on writing and brighten the picture.
    gs_enable_framebuffer_srgb(false);
    gs_effect_set_texture(image, texture);
    while (gs_effect_loop(effect, "Draw")) gs_draw_sprite(texture, GS_FLIP_V, width, height);
    gs_enable_framebuffer_srgb(srgb);
}

void Render(void* data, gs_effect_t*) {
    auto* f = static_cast<FilterInstance*>(data);
    obs_source_t* target = obs_filter_get_target(f->source);
    obs_source_t* parent = obs_filter_get_parent(f->source);
    const uint32_t width = target ? obs_source_get_base_width(target) : 0;
    const uint32_t height = target ? obs_source_get_base_height(target) : 0;
    if (target == nullptr || parent == nullptr || width == 0 || height == 0 || f->failed ||
        !GraphicsSupportsPlugins()) {
        obs_source_skip_video_filter(f->source);
        return;
    }
    // Compared before the new size is stored. A source going from 1280x720 to 1920x1080 makes it
    // true, so the output is made anew and RunPlugin calls Resize; on the first frame it is true
    // as well, but there Instantiate gets the size.
    const bool resized = width != f->width || height != f->height;
    if (resized || f->output == nullptr) {
        gs_texture_destroy(f->output);
        f->output = gs_texture_create(width, height, GS_RGBA, 1, nullptr, GS_RENDER_TARGET);
        f->width = width;
        f->height = height;
    }
    if (f->output == nullptr || !RenderInput(f, target, parent)) {
        obs_source_skip_video_filter(f->source);
        return;
    }
    if (RunPlugin(f, resized))
        DrawTexture(f->output, width, height);
    else
        DrawTexture(gs_texrender_get_texture(f->texrender), width, height);
}

bool FileExists(const std::string& path) {
    struct stat s;
    return stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

}  // namespace

bool RegisterPluginFilter(PluginFilter* filter, const FilterKind& kind, const std::string& folder) {
    const std::string path = folder + "/" + kind.library;
    if (!FileExists(path)) {
        blog(LOG_INFO, "[quor-vantor] %s is not beside the module (%s): \"%s\" is not offered", kind.library,
             folder.c_str(), kind.name);
        return false;
    }
    std::string error;
    if (!filter->plugin.Load(path, PluginLog, &error)) {
        blog(LOG_WARNING, "[quor-vantor] \"%s\" is not offered: %s", kind.name, error.c_str());
        return false;
    }
    std::string problem;
    // Keeps the address: kind must last as long as the filter.
    filter->kind = &kind;
    filter->controls = BuildControls(filter->plugin.Parameters(), kind, &problem);
    if (!problem.empty())
        blog(LOG_WARNING, "[quor-vantor] %s: %s; its controls are listed without groups", kind.name, problem.c_str());

    obs_source_info& info = filter->info;
    info.id = kind.id;
    info.type = OBS_SOURCE_TYPE_FILTER;
    info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_SRGB;
    // The callbacks get this pointer back and take kind, plugin and controls from it, so those are
    // filled in before registering.
    info.type_data = filter;
    info.get_name = Name;
    info.create = Create;
    info.destroy = Destroy;
    info.update = Update;
    info.video_render = Render;
    info.get_properties2 = Properties;
    info.get_defaults2 = Defaults;
    obs_register_source(&info);
    blog(LOG_INFO, "[quor-vantor] \"%s\" (%s) with %zu controls from %s", kind.name, kind.id, filter->controls.size(),
         path.c_str());
    return true;
}

}  // namespace qvobs
