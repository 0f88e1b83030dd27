"""OBS Studio run unattended under its own X server: a scratch HOME with OBS's global.ini, a
profile (simple output, x264 into mkv) and a scene collection, the module's folder installed
into the scratch plug-in folder, then `obs --startrecording` until "Writing file", a few
seconds of recording and SIGINT (SIGTERM only when OBS still hangs 30 s later, as a fresh
configuration once did). Shared by the OBS tests and scripts."""

import json
import os
import shutil
import signal
import subprocess
import time

# Log lines that tell of a GL error in OBS or in the filter.
GL_TROUBLE = ["GL_INVALID", "device_draw failed", "device_load_texture failed", "No vertex shader specified",
              "glGetError", "OpenGL error", "Failed to create", "device_set_render_target (GL) failed"]


def ended_cleanly(run):
    """The failure of OBS's ending, as a list: an exit status other than 0, or the SIGTERM fallback."""
    if run.exit_code != 0 or run.signalled_term:
        return ["OBS exited with %s%s" % (run.exit_code, " after SIGTERM" if run.signalled_term else "")]
    return []


def gl_trouble(log):
    """The first log line that tells of a GL error, as a list of one failure; empty when none does."""
    for line in log.splitlines():
        if any(t in line for t in GL_TROUBLE):
            return ["log: " + line.strip()]
    return []


def report(failures, home):
    """Prints a one-run test's outcome (its failures and where OBS's log is) and gives its exit status."""
    if failures:
        print("OBS log: %s" % os.path.join(home, "obs-stdout.log"))
        for f in failures:
            print("FAIL: " + f)
        print("0 passed, 1 failed")
        return 1
    print("1 passed, 0 failed")
    return 0


def last_frame(recording, path):
    """The recording's last frame (half a second before its end) written to `path`; gives back `path`."""
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-sseof", "-0.5", "-i", recording, "-frames:v", "1", path],
                   check=True)
    return path


class ObsRun:
    def __init__(self, exit_code, signalled_term, log, recording, seconds):
        self.exit_code = exit_code
        self.signalled_term = signalled_term  # the SIGTERM fallback was needed
        self.log = log
        self.recording = recording
        self.seconds = seconds


def image_source(name, path, filters):
    """An image_source with filters given as (id, name, settings)."""
    return {
        "id": "image_source", "versioned_id": "image_source", "name": name, "enabled": True,
        "settings": {"file": path},
        "filters": [{"id": fid, "versioned_id": fid, "name": fname, "enabled": True, "settings": settings}
                    for fid, fname, settings in filters],
    }


def scene(name, items):
    """A scene of (source name, x, y) items, bottom first."""
    return {
        "id": "scene", "versioned_id": "scene", "name": name, "enabled": True,
        "settings": {"id_counter": len(items), "custom_size": False, "items": [
            {"name": source, "visible": True, "locked": False, "id": i + 1, "pos": {"x": x, "y": y},
             "rot": 0.0, "scale": {"x": 1.0, "y": 1.0}, "align": 5, "bounds_type": 0, "bounds_align": 0,
             "bounds": {"x": 0.0, "y": 0.0}, "crop_left": 0, "crop_top": 0, "crop_right": 0, "crop_bottom": 0,
             "scale_filter": "disable", "blend_method": "default", "blend_type": "normal"}
            for i, (source, x, y) in enumerate(items)]},
    }


def write_home(home, plugin_dir, sources, width, height, recordings, scripts=()):
    config = os.path.join(home, ".config", "obs-studio")
    os.makedirs(os.path.join(config, "basic", "profiles", "Test"), exist_ok=True)
    os.makedirs(os.path.join(config, "basic", "scenes"), exist_ok=True)
    os.makedirs(recordings, exist_ok=True)
    with open(os.path.join(config, "global.ini"), "w") as f:
        f.write("[General]\nFirstRun=true\nConfirmOnExit=false\nEnableAutoUpdates=false\n"
                "[Basic]\nProfile=Test\nProfileDir=Test\nSceneCollection=Test\nSceneCollectionFile=Test\n")
    with open(os.path.join(config, "basic", "profiles", "Test", "basic.ini"), "w") as f:
        f.write("[General]\nName=Test\n[Output]\nMode=Simple\n"
                "[SimpleOutput]\nFilePath=%s\nRecFormat=mkv\nRecQuality=HQ\nRecEncoder=x264\n"
                "StreamEncoder=x264\nVBitrate=8000\nPreset=veryfast\n"
                "[Video]\nBaseCX=%d\nBaseCY=%d\nOutputCX=%d\nOutputCY=%d\nFPSType=0\nFPSCommon=30\n"
                "ScaleType=bicubic\nColorFormat=NV12\nColorSpace=709\nColorRange=Partial\n"
                "[Audio]\nSampleRate=48000\nChannelSetup=Stereo\n" % (recordings, width, height, width, height))
    collection = {"name": "Test", "current_scene": "Scene", "current_program_scene": "Scene",
                  "scene_order": [{"name": "Scene"}], "sources": sources, "groups": [], "transitions": [],
                  "current_transition": "Fade", "transition_duration": 300,
                  "modules": {"scripts-tool": [{"path": path, "settings": {}} for path in scripts]}}
    with open(os.path.join(config, "basic", "scenes", "Test.json"), "w") as f:
        json.dump(collection, f, indent=1)
    if plugin_dir:
        target = os.path.join(config, "plugins", "quor-vantor")
        shutil.rmtree(target, ignore_errors=True)
        shutil.copytree(plugin_dir, target)


def run_obs(home, record_seconds, start_timeout=120, extra_env=None, midway=None):
    """Runs OBS on the scratch HOME, records `record_seconds` and stops it with SIGINT. `midway`,
    when given, is called once half of the recording time has passed."""
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), LIBGL_ALWAYS_SOFTWARE="1",
               LP_NUM_THREADS=os.environ.get("LP_NUM_THREADS", "2"), QT_QPA_PLATFORM="xcb")
    env.update(extra_env or {})
    env.pop("WAYLAND_DISPLAY", None)
    log_path = os.path.join(home, "obs-stdout.log")
    command = ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", "obs", "--multi", "--minimize-to-tray",
               "--disable-missing-files-check", "--disable-updater", "--collection", "Test", "--profile", "Test",
               "--scene", "Scene", "--startrecording"]
    # No network for OBS (it would ask its servers for updates): its own namespace, when allowed.
    if subprocess.run(["unshare", "-n", "true"], capture_output=True).returncode == 0:
        command = ["unshare", "-n"] + command
    started = time.monotonic()
    with open(log_path, "w") as out:
        xvfb = subprocess.Popen(command, env=env, stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
        obs_pid = None
        writing_at = None
        while time.monotonic() - started < start_timeout and xvfb.poll() is None:
            time.sleep(0.25)
            with open(log_path, errors="replace") as f:
                text = f.read()
            if obs_pid is None:
                obs_pid = find_obs(xvfb.pid)
            if "Writing file" in text or "Writing Matroska" in text or "Output 'simple_file_output': Writing" in text:
                writing_at = time.monotonic()
                break
        if writing_at is not None:
            time.sleep(record_seconds / 2.0)
            if midway is not None:
                midway()
            time.sleep(record_seconds / 2.0)
        if obs_pid is None:
            obs_pid = find_obs(xvfb.pid)
        signalled_term = False
        if obs_pid is not None:
            os.kill(obs_pid, signal.SIGINT)
            if not wait_gone(obs_pid, 30):
                signalled_term = True
                os.kill(obs_pid, signal.SIGTERM)
                wait_gone(obs_pid, 30)
        try:
            xvfb.wait(timeout=30)
        except subprocess.TimeoutExpired:
            os.killpg(xvfb.pid, signal.SIGKILL)
            xvfb.wait()
    with open(log_path, errors="replace") as f:
        log = f.read()
    return log, xvfb.returncode, signalled_term, time.monotonic() - started


def find_obs(root):
    """The obs process below `root` (unshare, xvfb-run)."""
    todo = [root]
    while todo:
        pid = todo.pop()
        try:
            children = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True, text=True).stdout.split()
        except OSError:
            return None
        for child in map(int, children):
            try:
                with open("/proc/%d/comm" % child) as f:
                    if f.read().strip() == "obs":
                        return child
            except OSError:
                continue
            todo.append(child)
    return None


def wait_gone(pid, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return True
        # A zombie child of xvfb-run counts as gone.
        try:
            with open("/proc/%d/stat" % pid) as f:
                if f.read().split()[2] == "Z":
                    return True
        except OSError:
            return True
        time.sleep(0.2)
    return False


def record(home, plugin_dir, sources, width, height, record_seconds=3, extra_env=None, midway=None, scripts=()):
    """Writes the HOME, runs OBS (run_obs) and returns an ObsRun with the newest recording.
    `scripts`: OBS scripts (Lua) the scene collection loads."""
    recordings = os.path.join(home, "recordings")
    write_home(home, plugin_dir, sources, width, height, recordings, scripts)
    log, exit_code, signalled_term, seconds = run_obs(home, record_seconds, extra_env=extra_env, midway=midway)
    files = sorted(os.path.join(recordings, n) for n in os.listdir(recordings) if n.endswith(".mkv"))
    return ObsRun(exit_code, signalled_term, log, files[-1] if files else None, seconds)
