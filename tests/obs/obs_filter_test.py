#!/usr/bin/env python3
"""Proves the Quor Vantor filter in a real OBS Studio (under Xvfb, software GL): OBS records a
scene of two image sources of a real photograph (scikit-image's astronaut), each with a Quor
Vantor filter whose controls are set by name in the scene collection (options by element
name, sliders in their units); each half of the recording equals qv-render's frame of the
same picture and controls within the recording's own loss (luma mean difference under 3
levels, frames decoded by ffmpeg), and differs from the unfiltered photo and from the other
half; OBS's log has no GL error and names the filter; OBS exits 0 on SIGINT."""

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
GL_TROUBLE = ["GL_INVALID", "device_draw failed", "device_load_texture failed", "No vertex shader specified",
              "glGetError", "OpenGL error", "Failed to create", "device_set_render_target (GL) failed"]


def luma(rgb):
    return rgb[..., :3].astype(np.float64) @ np.array([0.2126, 0.7152, 0.0722])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--plugin-dir", required=True)
    parser.add_argument("--qv-render", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    photo = os.path.join(args.work, "photo.png")
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", PHOTO, "-vf", "scale=%d:%d" % (SIZE, SIZE), photo], check=True)

    sources = [obs_session.image_source(name, photo, [("quor_vantor_filter", "Quor Vantor", settings)])
               for name, settings, _ in LOOKS]
    sources.append(obs_session.scene("Scene", [(name, i * SIZE, 0) for i, (name, _, _) in enumerate(LOOKS)]))
    home = os.path.join(args.work, "home")
    run = obs_session.record(home, args.plugin_dir, sources, SIZE * len(LOOKS), SIZE, record_seconds=3)
    print("OBS ran %.1f s (start, 3 s of recording, stop)" % run.seconds)

    failures = []
    if run.signalled_term:
        failures.append("OBS did not end on SIGINT within 30 s (SIGTERM was needed)")
    if run.exit_code != 0:
        failures.append("OBS exited with %s" % run.exit_code)
    if "[quor-vantor] \"Quor Vantor\" (quor_vantor_filter)" not in run.log:
        failures.append("the log does not name the filter")
    if "[quor-vantor] drawing in OBS's OpenGL" not in run.log:
        failures.append("the filter never drew in OBS's context")
    for line in run.log.splitlines():
        if any(t in line for t in GL_TROUBLE):
            failures.append("log: " + line.strip())
            break
    if run.recording is None:
        failures.append("no recording")
    else:
        frame = os.path.join(args.work, "recorded.png")
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-sseof", "-0.5", "-i", run.recording, "-frames:v", "1", frame],
                       check=True)
        recorded = io.imread(frame)
        original = io.imread(photo)
        halves = []
        for i, (name, _, params) in enumerate(LOOKS):
            expected_png = os.path.join(args.work, "qv-render-%d.png" % i)
            command = [args.qv_render, "--input", photo, "--frames", "10", "--output", expected_png, "--no-progress"]
            for p in params:
                command += ["--param", p]
            subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
            expected = io.imread(expected_png)
            half = recorded[:, i * SIZE:(i + 1) * SIZE]
            halves.append(half)
            difference = np.abs(luma(half) - luma(expected)).mean()
            untouched = np.abs(luma(half) - luma(original)).mean()
            print("%s: luma mean difference to qv-render %.2f, to the unfiltered photo %.2f" %
                  (name, difference, untouched))
            if not difference < 3.0:
                failures.append("%s differs from qv-render's frame by %.2f levels of luma" % (name, difference))
            if not untouched > 10.0:
                failures.append("%s is hardly changed from the photo (%.2f)" % (name, untouched))
        between = np.abs(luma(halves[0]) - luma(halves[1])).mean()
        if not between > 10.0:
            failures.append("the two sources' filters drew alike (%.2f): their settings were not their own" % between)
    if failures:
        print("OBS log: %s" % os.path.join(home, "obs-stdout.log"))
        for f in failures:
            print("FAIL: " + f)
        print("0 passed, 1 failed")
        return 1
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
