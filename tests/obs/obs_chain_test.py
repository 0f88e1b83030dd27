#!/usr/bin/env python3
"""Proves the streamer's chain in a real OBS Studio (under Xvfb): an image source of a photograph
of a person with Quor Alpha, then Quor Vantor (Scope "Person"), over the untouched photograph
as a second source below it (the room), keeps the key in alpha: on the recording, the room shows
where qv-render's chain (QuorAlpha.so, then QuorVantor.so on its picture) is transparent, and the
chain's thermal person where it is opaque, both on real pixels against that reference laid over
the photograph; OBS's log names both filters and has no GL error; OBS exits 0 on SIGINT.
Registered only when QuorAlpha.so is built. With --picture OUT the recorded frame is kept
(scripts/make-docs.sh: docs/obs-chain.jpg)."""

import argparse
import os
import shutil
import subprocess
import sys

import numpy as np
from skimage import io
from skimage.morphology import binary_erosion, disk

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import obs_filter_test  # noqa: E402
import obs_session  # noqa: E402

SIZE = 256
VANTOR = {"Scope": "Person", "Palette": "Thermal", "Grain": 0.0}
# Mean differences (0-255, RGB) the recording may have from the reference: the recording is
# x264 in NV12, so chroma is halved and levels move by a few steps.
ROOM_TOLERANCE = 8.0
PERSON_TOLERANCE = 14.0
# How far the thermal person must be from the photograph's person: the effect was drawn.
PERSON_CHANGED = 30.0


def chain_reference(args, photo, work):
    """qv-render's chain on the photograph: Quor Alpha, then Quor Vantor on its picture."""
    plugins = os.path.join(args.plugin_dir, "bin", "64bit")
    keyed, chained = os.path.join(work, "keyed.png"), os.path.join(work, "chained.png")
    steps = [(os.path.join(plugins, "QuorAlpha.so"), photo, keyed, []),
             (os.path.join(plugins, "QuorVantor.so"), keyed, chained, ["%s=%s" % kv for kv in VANTOR.items()])]
    for plugin, picture, out, params in steps:
        command = [args.qv_render, "--plugin", plugin, "--input", picture, "--frames", "30", "--fps", "30",
                   "--output", out, "--no-progress"]
        for p in params:
            command += ["--param", p]
        done = subprocess.run(command, capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit("qv-render failed: " + done.stderr)
    return io.imread(chained).astype(np.float64)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--plugin-dir", required=True)
    parser.add_argument("--qv-render", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--first-filter", default="quor_alpha_filter")
    parser.add_argument("--picture", help="keep the recorded frame as this picture")
    parser.add_argument("--size", type=int, default=SIZE, help="the scene's width and height")
    args = parser.parse_args()
    work = os.path.join(args.work, "chain")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    photo = os.path.join(work, "photo.png")
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", obs_filter_test.PHOTO, "-vf", "scale=%d:%d" % (args.size, args.size),
                    photo], check=True)
    room = obs_session.image_source("Room", photo, [])
    person = obs_session.image_source("Camera", photo, [
        (args.first_filter, "Quor Alpha", {}),
        ("quor_vantor_filter", "Quor Vantor", VANTOR),
    ])
    sources = [room, person, obs_session.scene("Scene", [("Room", 0, 0), ("Camera", 0, 0)])]
    home = os.path.join(work, "home")
    run = obs_session.record(home, args.plugin_dir, sources, args.size, args.size, record_seconds=3)
    print("OBS ran %.1f s (start, 3 s of recording, stop)" % run.seconds)

    failures = obs_session.ended_cleanly(run)
    for name in ("(quor_alpha_filter)", "(quor_vantor_filter)"):
        if name not in run.log:
            failures.append("the log does not name %s" % name)
    failures += obs_session.gl_trouble(run.log)
    if run.recording is None:
        failures.append("no recording")
    else:
        frame = obs_session.last_frame(run.recording, os.path.join(work, "recorded.png"))
        recorded = io.imread(frame)[..., :3].astype(np.float64)
        if args.picture:
            shutil.copyfile(frame, args.picture)
        failures += compare_with_reference(recorded, io.imread(photo)[..., :3].astype(np.float64),
                                           chain_reference(args, photo, work))
    return obs_session.report(failures, home)


def compare_with_reference(recorded, photo, chained):
    """The recording against the reference chain laid over the photograph (straight alpha)."""
    failures = []
    alpha = chained[..., 3:4] / 255.0
    expected = chained[..., :3] * alpha + photo * (1.0 - alpha)
    # Away from the key's edge, where a pixel or two of difference in the key moves a lot.
    room = binary_erosion(alpha[..., 0] < 0.02, disk(3))
    person = binary_erosion(alpha[..., 0] > 0.98, disk(3))
    share = room.mean()
    print("the room (transparent in the reference) on %.0f %% of the frame, the person on %.0f %%" %
          (100 * share, 100 * person.mean()))
    if not 0.05 < share < 0.9 or person.mean() < 0.05:
        failures.append("the reference keys %.0f %% room and %.0f %% person: not a keyed person" %
                        (100 * share, 100 * person.mean()))
        return failures
    room_error = np.abs(recorded - photo)[room].mean()
    person_error = np.abs(recorded - expected)[person].mean()
    person_change = np.abs(recorded - photo)[person].mean()
    print("mean difference: room %.1f from the photograph, person %.1f from the reference chain and %.1f "
          "from the photograph" % (room_error, person_error, person_change))
    if room_error > ROOM_TOLERANCE:
        failures.append("the room differs from the photograph by %.1f (over %.1f): the key did not reach the scene" %
                        (room_error, ROOM_TOLERANCE))
    if person_error > PERSON_TOLERANCE:
        failures.append("the person differs from the reference chain by %.1f (over %.1f)" %
                        (person_error, PERSON_TOLERANCE))
    if person_change < PERSON_CHANGED:
        failures.append("the person is only %.1f from the photograph (under %.1f): no effect drawn" %
                        (person_change, PERSON_CHANGED))
    return failures


if __name__ == "__main__":
    sys.exit(main())
