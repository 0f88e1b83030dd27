#!/usr/bin/env python3
"""Proves the Quor Vantor filter in a real OBS Studio (under Xvfb, software GL), in two runs:
- two sources: OBS records a scene of two image sources of a real photograph (scikit-image's
  astronaut), each with a Quor Vantor filter whose controls are set by name in the scene
  collection (options by element name, sliders in their units); each half of the recording
  equals qv-render's frame of the same picture and controls within the recording's own loss
  (luma mean difference under 3 levels, frames decoded by ffmpeg), and differs from the
  unfiltered photo and from the other half;
- a source that changes size: halfway through the recording the image file is replaced by a
  smaller, wider crop; the end of the recording equals qv-render's frame of the new picture;
- two filters in a row on one source (the second draws the first's output): the recording
  equals qv-render run twice, the second time on the first's frame;
- a source hidden and shown again (an OBS Lua script, hide_and_show.lua): the recording goes
  black while it is hidden and, shown again, equals qv-render's frame once more.
In both, OBS's log has no GL error and names the filter, and OBS exits 0 on SIGINT."""

import argparse
import os
import shutil
import subprocess
import sys

import numpy as np
from skimage import io

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import obs_session  # noqa: E402

PHOTO = "/usr/lib/python3/dist-packages/skimage/data/astronaut.png"
SIZE = 256  # each source; small for llvmpipe
LOOKS = [  # (source name, settings as stored, the same as qv-render --param)
    ("Photo A", {"Palette": "Thermal", "Blur": 2.0, "Grain": 0.0, "Contrast": 0.7},
     ["Palette=Thermal", "Blur=2", "Grain=0", "Contrast=0.7"]),
    ("Photo B", {"Palette": "Night", "Volume_3D": 1.0, "Grain": 0.0, "Gradient": 0.0},
     ["Palette=Night", "Volume_3D=1", "Grain=0", "Gradient=0"]),
]
def luma(rgb):
    return rgb[..., :3].astype(np.float64) @ np.array([0.2126, 0.7152, 0.0722])


def scaled(path, filters):
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", PHOTO, "-vf", filters, path], check=True)
    return path


def last_frame(recording, path):
    return io.imread(obs_session.last_frame(recording, path))


def qv_render(args, picture, params, path):
    command = [args.qv_render, "--input", picture, "--frames", "10", "--output", path, "--no-progress"]
    for p in params:
        command += ["--param", p]
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("qv-render failed: " + done.stderr)
    return io.imread(path)


def run_checks(run):
    """What every run must show: OBS ended on SIGINT with 0, the filter drew, no GL error."""
    failures = []
    if run.signalled_term:
        failures.append("OBS did not end on SIGINT within 30 s (SIGTERM was needed)")
    if run.exit_code != 0:
        failures.append("OBS exited with %s" % run.exit_code)
    if "[quor-vantor] \"Quor Vantor\" (quor_vantor_filter)" not in run.log:
        failures.append("the log does not name the filter")
    if "[quor-vantor] drawing in OBS's OpenGL" not in run.log:
        failures.append("the filter never drew in OBS's context")
    failures += obs_session.gl_trouble(run.log)
    if run.recording is None:
        failures.append("no recording")
    return failures


def compare(name, drawn, expected, original, failures):
    difference = np.abs(luma(drawn) - luma(expected)).mean()
    untouched = np.abs(luma(drawn) - luma(original)).mean()
    print("  %s: luma mean difference to qv-render %.2f, to the unfiltered picture %.2f" % (name, difference, untouched))
    if not difference < 3.0:
        failures.append("%s differs from qv-render's frame by %.2f levels of luma" % (name, difference))
    if not untouched > 10.0:
        failures.append("%s is hardly changed from the picture (%.2f)" % (name, untouched))


def two_sources(args, work):
    photo = scaled(os.path.join(work, "photo.png"), "scale=%d:%d" % (SIZE, SIZE))
    sources = [obs_session.image_source(name, photo, [("quor_vantor_filter", "Quor Vantor", settings)])
               for name, settings, _ in LOOKS]
    sources.append(obs_session.scene("Scene", [(name, i * SIZE, 0) for i, (name, _, _) in enumerate(LOOKS)]))
    run = obs_session.record(os.path.join(work, "home"), args.plugin_dir, sources, SIZE * len(LOOKS), SIZE)
    print("two sources: OBS ran %.1f s (start, 3 s of recording, stop)" % run.seconds)
    failures = run_checks(run)
    if run.recording:
        recorded = last_frame(run.recording, os.path.join(work, "recorded.png"))
        original = io.imread(photo)
        halves = []
        for i, (name, _, params) in enumerate(LOOKS):
            halves.append(recorded[:, i * SIZE:(i + 1) * SIZE])
            compare(name, halves[-1], qv_render(args, photo, params, os.path.join(work, "qv-%d.png" % i)), original,
                    failures)
        between = np.abs(luma(halves[0]) - luma(halves[1])).mean()
        if not between > 10.0:
            failures.append("the two sources' filters drew alike (%.2f): their settings were not their own" % between)
    return failures


def changing_size(args, work):
    picture = os.path.join(work, "camera.png")
    scaled(picture, "scale=%d:%d" % (SIZE, SIZE))
    smaller = scaled(os.path.join(work, "smaller.png"), "crop=512:320:0:96,scale=192:120")
    name, settings, params = LOOKS[0]
    sources = [obs_session.image_source(name, picture, [("quor_vantor_filter", "Quor Vantor", settings)]),
               obs_session.scene("Scene", [(name, 0, 0)])]

    def replace_picture():
        shutil.copyfile(smaller, picture + ".new")
        os.replace(picture + ".new", picture)  # image_source looks at the file's time every second

    run = obs_session.record(os.path.join(work, "home"), args.plugin_dir, sources, SIZE, SIZE, record_seconds=6,
                             midway=replace_picture)
    print("changing size: OBS ran %.1f s (start, 6 s of recording, stop)" % run.seconds)
    failures = run_checks(run)
    if run.recording:
        recorded = last_frame(run.recording, os.path.join(work, "recorded.png"))
        compare("the smaller picture", recorded[:120, :192],
                qv_render(args, smaller, params, os.path.join(work, "qv.png")), io.imread(smaller), failures)
        rest = luma(recorded[120:, :]).mean()
        if not rest < 20.0:
            failures.append("below the smaller picture the canvas is not empty (mean luma %.1f)" % rest)
    return failures


def two_in_a_row(args, work):
    photo = scaled(os.path.join(work, "photo.png"), "scale=%d:%d" % (SIZE, SIZE))
    (_, first, first_params), (_, second, second_params) = LOOKS
    sources = [obs_session.image_source("Photo A", photo, [("quor_vantor_filter", "Quor Vantor", first),
                                                           ("quor_vantor_filter", "Quor Vantor 2", second)]),
               obs_session.scene("Scene", [("Photo A", 0, 0)])]
    run = obs_session.record(os.path.join(work, "home"), args.plugin_dir, sources, SIZE, SIZE)
    print("two in a row: OBS ran %.1f s (start, 3 s of recording, stop)" % run.seconds)
    failures = run_checks(run)
    if run.recording:
        between = os.path.join(work, "qv-first.png")
        qv_render(args, photo, first_params, between)
        expected = qv_render(args, between, second_params, os.path.join(work, "qv-second.png"))
        compare("two filters", last_frame(run.recording, os.path.join(work, "recorded.png")), expected,
                io.imread(photo), failures)
    return failures


def hidden_and_shown(args, work):
    photo = scaled(os.path.join(work, "photo.png"), "scale=%d:%d" % (SIZE, SIZE))
    name, settings, params = LOOKS[0]
    sources = [obs_session.image_source(name, photo, [("quor_vantor_filter", "Quor Vantor", settings)]),
               obs_session.scene("Scene", [(name, 0, 0)])]
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "hide_and_show.lua")
    run = obs_session.record(os.path.join(work, "home"), args.plugin_dir, sources, SIZE, SIZE, record_seconds=4,
                             scripts=[script])
    print("hidden and shown: OBS ran %.1f s (start, 4 s of recording, stop)" % run.seconds)
    failures = run_checks(run)
    for step in ("hidden", "shown"):
        if "quor-vantor test: " + step not in run.log:
            failures.append("the script never logged \"%s\"" % step)
    if run.recording:
        frames = os.path.join(work, "frames")
        os.makedirs(frames)
        subprocess.run(["ffmpeg", "-v", "error", "-i", run.recording, "-vf", "fps=10",
                        os.path.join(frames, "%03d.png")], check=True)
        means = [luma(io.imread(os.path.join(frames, n))).mean() for n in sorted(os.listdir(frames))]
        print("  mean luma at 10 frames per second: " + " ".join("%.0f" % m for m in means))
        dark = [i for i, m in enumerate(means) if m < 20]
        if not dark or dark[-1] >= len(means) - 3:
            failures.append("the recording never went black and came back")
        expected = qv_render(args, photo, params, os.path.join(work, "qv.png"))
        compare("shown again", last_frame(run.recording, os.path.join(work, "recorded.png")), expected,
                io.imread(photo), failures)
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--plugin-dir", required=True)
    parser.add_argument("--qv-render", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    passed = failed = 0
    for case in (two_sources, changing_size, two_in_a_row, hidden_and_shown):
        work = os.path.join(args.work, case.__name__)
        os.makedirs(work)
        failures = case(args, work)
        for f in failures:
            print("FAIL (%s): %s" % (case.__name__, f))
        if failures:
            print("  OBS log: %s" % os.path.join(work, "home", "obs-stdout.log"))
        passed += not failures
        failed += bool(failures)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
