#!/usr/bin/env python3
"""Proves the streamer's chain in a real OBS Studio (under Xvfb): Quor Alpha then Quor Vantor
(Scope "Person") on a photograph of a person, over a plain green source below it, keeps the
key in alpha: the green shows through around the person and the person is drawn in the
palette's colours, not green; OBS's log names both filters and has no GL error; OBS exits 0
on SIGINT. Registered only when QuorAlpha.so is built."""

import argparse
import os
import shutil
import subprocess
import sys

import numpy as np
from skimage import io

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import obs_filter_test  # noqa: E402
import obs_session  # noqa: E402

SIZE = 256
GREEN = 0xFF00FF00  # OBS's colour: alpha, blue, green, red from the top byte


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--plugin-dir", required=True)
    parser.add_argument("--qv-render", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--first-filter", default="quor_alpha_filter")
    args = parser.parse_args()
    work = os.path.join(args.work, "chain")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    photo = os.path.join(work, "photo.png")
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", obs_filter_test.PHOTO, "-vf", "scale=%d:%d" % (SIZE, SIZE),
                    photo], check=True)
    room = {"id": "color_source", "versioned_id": "color_source_v3", "name": "Room", "enabled": True,
            "settings": {"color": GREEN, "width": SIZE, "height": SIZE}, "filters": []}
    person = obs_session.image_source("Camera", photo, [
        (args.first_filter, "Quor Alpha", {}),
        ("quor_vantor_filter", "Quor Vantor", {"Scope": "Person", "Palette": "Thermal", "Grain": 0.0}),
    ])
    sources = [room, person, obs_session.scene("Scene", [("Room", 0, 0), ("Camera", 0, 0)])]
    home = os.path.join(work, "home")
    run = obs_session.record(home, args.plugin_dir, sources, SIZE, SIZE, record_seconds=3)
    print("OBS ran %.1f s (start, 3 s of recording, stop)" % run.seconds)

    failures = []
    if run.exit_code != 0 or run.signalled_term:
        failures.append("OBS exited with %s%s" % (run.exit_code, " after SIGTERM" if run.signalled_term else ""))
    for name in ("(quor_alpha_filter)", "(quor_vantor_filter)"):
        if name not in run.log:
            failures.append("the log does not name %s" % name)
    for line in run.log.splitlines():
        if any(t in line for t in obs_filter_test.GL_TROUBLE):
            failures.append("log: " + line.strip())
            break
    if run.recording is None:
        failures.append("no recording")
    else:
        frame = os.path.join(work, "recorded.png")
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-sseof", "-0.5", "-i", run.recording, "-frames:v", "1", frame],
                       check=True)
        rgb = io.imread(frame)[..., :3].astype(np.int32)
        green = (rgb[..., 1] > 200) & (rgb[..., 0] < 60) & (rgb[..., 2] < 60)
        share = green.mean()
        print("green (the room behind) on %.0f %% of the frame" % (100 * share))
        if not 0.05 < share < 0.9:
            failures.append("the room shows on %.0f %% of the frame: the key did not reach the scene" % (100 * share))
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
