#!/usr/bin/env python3
"""Proves what the Quor Vantor filter does in an OBS whose OpenGL is older than 4.1 (Mesa told
to offer 3.3 core, the least OBS runs on): OBS starts, records and exits 0 on SIGINT with the
filter on a photo source; the picture passes through (the recording equals the unfiltered
photograph within the recording's own loss); OBS's log says once what is missing; no GL error."""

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
NEEDS = "the filters need OpenGL 4.1 core and pass the picture through"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--plugin-dir", required=True)
    parser.add_argument("--qv-render", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    work = os.path.join(args.work, "old-gl")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    photo = os.path.join(work, "photo.png")
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", obs_filter_test.PHOTO, "-vf", "scale=%d:%d" % (SIZE, SIZE),
                    photo], check=True)
    sources = [obs_session.image_source("Photo", photo, [("quor_vantor_filter", "Quor Vantor", {"Palette": "Night"})]),
               obs_session.scene("Scene", [("Photo", 0, 0)])]
    home = os.path.join(work, "home")
    run = obs_session.record(home, args.plugin_dir, sources, SIZE, SIZE, record_seconds=2,
                             extra_env={"MESA_GL_VERSION_OVERRIDE": "3.3", "MESA_GLSL_VERSION_OVERRIDE": "330"})
    print("OBS ran %.1f s (start, 2 s of recording, stop)" % run.seconds)

    failures = obs_session.ended_cleanly(run)
    said = run.log.count(NEEDS)
    if said != 1:
        failures.append("the log says %d times what is missing (once expected)" % said)
    failures += obs_session.gl_trouble(run.log)
    if run.recording is None:
        failures.append("no recording")
    else:
        frame = obs_session.last_frame(run.recording, os.path.join(work, "recorded.png"))
        difference = np.abs(obs_filter_test.luma(io.imread(frame)) - obs_filter_test.luma(io.imread(photo))).mean()
        print("luma mean difference to the unfiltered photo %.2f" % difference)
        if not difference < 3.0:
            failures.append("the picture did not pass through (%.2f levels from the photo)" % difference)
    return obs_session.report(failures, home)


if __name__ == "__main__":
    sys.exit(main())
