// The effect's controls as hosts list them: the names the FFGL host shows (in its order) and
// the explanation of each, word for word the "What it does" column of README.md's Controls
// tables without its Markdown (a unit test holds the two together). The frei0r filter, the
// editors' description files and the OBS module all take them from here.
#pragma once

namespace qvcontrols {

// One control's entry, used for this effect's table and for Quor Alpha's alike. It holds bare
// pointers and owns nothing: the tables point at string literals, which live as long as the
// program, so entries can be copied freely and nobody frees the texts.
struct ControlText {
    // Serves as a key as well as a label: the group tables repeat it letter for letter, and the
    // bench sets parameters under the same spellings, such as "Scope" and "Debris". A renamed
    // control has to change in those places too.
    const char* name;
    // Plain text in which the quotation marks around option values belong to the string, hence the
    // escapes.
    const char* explanation;
};

inline constexpr ControlText kControlTexts[] = {
    {"Palette",
     "The colour map from cold to hot, from dark to bright parts of the picture."},
    {"Blur",
     "Softens the brightness before the palette: up for the smear of a real thermal camera, 0 for every detail. In render pixels: the same value looks softer on a small output or at a lower Render Scale."},
    {"Contrast",
     "Stretches the brightness around mid-grey (gain 1 to 3): up for flat footage, down when the picture burns out into the palette's ends."},
    {"Grain",
     "Sensor noise, new every frame (up to ±5 % of the palette); 0 for a clean picture."},
    {"Gradient",
     "Warmer at the top, colder at the bottom (up to ±20 % of the palette), like rising heat; 0 keeps the picture even."},
    {"Volume 3D",
     "Lights the colours as a 3D relief: the fine relief of the picture's brightness, and with Scope \"Person\" the rounded shape of the performer."},
    {"Mix",
     "Blends the effect with the untouched input (0: the input): for fading the look in and out."},
    {"Motion Mode",
     "\"Motion\" shows the effect only where something moved lately, the untouched input elsewhere: a look that comes alive with the dancer."},
    {"Motion",
     "How strictly: 1 only where something moves, 0 everywhere."},
    {"Motion Sens",
     "How small a movement counts (1 the faintest): up for slow movers, down for noisy footage. Also where debris breaks off."},
    {"Motion Decay",
     "How long a movement's trail lasts (kept by this factor every 1/60 s): 0.8 s at 0.92, 6.5 s at 0.99. Also steers debris."},
    {"Studio 3D",
     "Turns the picture into a lit 3D object: relief, a key light that swings with the body, a rim and a drop shadow. With \"Full Frame\" the whole frame is one flat slab."},
    {"Debris",
     "How many pieces break off the performer's moving outline (96 at most). \"Full Frame\" has no outline, so no pieces."},
    {"Collide",
     "How hard pieces meet the body, the floor and the frame sides (bounce, friction, push-out); 0 lets them pass through."},
    {"Ground",
     "Above 0.5 a floor at the bottom where pieces bounce and rest; needs Collide above 0."},
    {"Material",
     "What the pieces are made of (all ten in pictures); \"None\" switches debris off, \"Auto\" is \"Gas Fire\"."},
    {"Edge Smooth",
     "Calms a flickering key: small frame-to-frame changes of the mask are smoothed, big ones pass. Up for a noisy key, down for crisp fast edges."},
    {"Inertia",
     "The picture lags behind the moving body, overshoots and settles like a spring; 0 keeps it in place, 2 is rubbery. Also how fast debris flies. With \"Full Frame\" only changes of brightness move it."},
    {"Scope",
     "\"Full Frame\" treats the whole picture as the body: for ordinary, unkeyed footage. \"Person\" finds the performer, so relief, inertia and debris follow the body."},
    {"Mask Source",
     "With Scope \"Person\": \"Alpha (QuorAlpha)\" takes the performer from the input's alpha channel (a clip with transparency, or a keyer before this effect); \"Luma Key\" from brightness, for a lit performer on a dark stage."},
    {"Luma Key",
     "With Mask Source \"Luma Key\": the brightness above which a pixel is the performer (a soft step of ±0.04)."},
    {"Render Scale",
     "The size the effect is drawn at before one stretch to the output. \"Auto\" is full size up to about 9.8 million pixels, so it never reduces 1080p, 4K (3840 × 2160) or 4096 × 2160; only bigger outputs are drawn at about 4K's pixel count. \"75%\" and \"50%\" trade sharpness for speed."},
};

// Follows the table by itself, 22 at present, the same number the groups hold together. The
// division works only on the array itself; on a pointer to it, it would give a wrong count.
inline constexpr int kControlCount = static_cast<int>(sizeof kControlTexts / sizeof kControlTexts[0]);

}  // namespace qvcontrols
