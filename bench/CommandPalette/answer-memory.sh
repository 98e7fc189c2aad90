#!/usr/bin/env bash
# The answer engine's memory in the running application: Quorlin starts in a home of its own on a virtual display
# with openbox and a session bus, with AI chat in the palette on a local OpenAI-style provider (a small fake server
# of this script that streams one answer). The palette is opened from the keyboard (Ctrl+Alt+Space, as a person
# does it), a question asked ("/" then the text, Enter), and the palette closed once the answer shows. Prints the
# resident memory of the application and every process it started before the question, with the answer shown,
# and 1 s and 70 s after the palette closed (AnswerEngineMemoryBench --watch does the sums), and the load. With
# ANSWER_SHOT=file.png the screen with the answer shown is saved there; ANSWER_APPEARANCE=dark or light forces one.
#   bench/CommandPalette/answer-memory.sh [build folder]
set -euo pipefail
build=${1:-build}
build="$(cd "$build" && pwd)"
root="$(cd "$(dirname "$0")/../.." && pwd)"
export ANSWER_SHOT="${ANSWER_SHOT:+$(realpath -m "$ANSWER_SHOT")}" ANSWER_APPEARANCE="${ANSWER_APPEARANCE:-automatic}"
export QUORLIN="$build/Sources/Quorlin/Quorlin" WATCH="$build/bench/CommandPalette/AnswerEngineMemoryBench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WORK="$work" SESSION_HOME="$root/bench/session-home.sh"

cat > "$work/provider.py" <<'PY'
import http.server, json, sys, time
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *a): pass
    def do_GET(self):
        body = json.dumps({"object": "list", "data": [{"id": "m", "object": "model"}]}).encode()
        self.send_response(200); self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body))); self.end_headers(); self.wfile.write(body)
    def do_POST(self):
        request = json.loads(self.rfile.read(int(self.headers.get("Content-Length", 0))) or b"{}")
        text = "Two plus two is **4**, and $\\int_0^1 x^2\\,dx = \\frac{1}{3}$.\n\n| n | n² |\n|---|---|\n| 2 | 4 |\n"
        if not request.get("stream"):
            body = json.dumps({"id": "c", "object": "chat.completion", "model": "m", "choices": [
                {"index": 0, "message": {"role": "assistant", "content": text}, "finish_reason": "stop"}]}).encode()
            self.send_response(200); self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body))); self.end_headers(); self.wfile.write(body)
            return
        self.send_response(200); self.send_header("Content-Type", "text/event-stream")
        self.send_header("Connection", "close"); self.end_headers()
        for w in text.split(" "):
            chunk = {"id": "c", "object": "chat.completion.chunk", "choices": [{"index": 0, "delta": {"content": w + " "}}]}
            self.wfile.write(b"data: " + json.dumps(chunk).encode() + b"\n\n"); self.wfile.flush(); time.sleep(0.02)
        self.wfile.write(b"data: [DONE]\n\n"); self.wfile.flush()
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
PY

cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -u
. "$SESSION_HOME"
python3 "$WORK/provider.py" > "$WORK/port" &
provider=$!
for _ in $(seq 1 100); do [ -s "$WORK/port" ] && break; sleep 0.05; done
port=$(head -n1 "$WORK/port")
cat > "$home/data/Quorlin/config.json" <<JSON
{"general": {"appearance": "${ANSWER_APPEARANCE:-automatic}"},
 "aiProcessing": {"enabled": true, "enableAIChatInPalette": true, "defaultProviderId": "LOCAL",
  "providers": [{"id": "LOCAL", "name": "Local", "endpointURL": "http://127.0.0.1:$port/v1", "models": ["m"],
                 "defaultModel": "m", "isActive": true}]}}
JSON
printf 'quorlin-bench' | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null 2>&1 || true
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
sleep 1
"$QUORLIN" >"$WORK/out.log" 2>&1 &
app=$!
for _ in $(seq 1 600); do grep -q "Startup complete" "$WORK/out.log" && break; sleep 0.05; done
sleep 5
sample() { echo "$1"; "$WATCH" --watch "$app" 0 | tail -n1; }
engine() { pgrep -P "$app" -f QuorlinAnswerEngine >/dev/null; }
press() { xdotool keydown ctrl+alt; sleep 0.03; xdotool keydown space; sleep 0.1; xdotool keyup space; sleep 0.03; xdotool keyup ctrl+alt; }
sample "before the first answer:"
press; sleep 1
xdotool type --delay 40 "/what is two plus two"; sleep 0.3
xdotool key Return
for _ in $(seq 1 200); do engine && break; sleep 0.05; done
engine || echo "the answer engine did not start"
sleep 4 # the answer streams in and draws
sample "an answer shown:"
[ -n "${ANSWER_SHOT:-}" ] && import -window root "$ANSWER_SHOT"
xdotool key Escape; sleep 0.2
if xdotool search --onlyvisible --pid "$app" --name '^Command Palette$' >/dev/null 2>&1; then xdotool key Escape; fi
sleep 1
sample "1 s after the palette closed:"
sleep 69
sample "70 s after the palette closed:"
engine && echo "the answer engine still runs" || echo "the answer engine has ended"
kill -TERM "$app" 2>/dev/null; wait "$app" 2>/dev/null
kill "$wm" "$provider" 2>/dev/null; wait "$wm" "$provider" 2>/dev/null
true
SESSION
chmod +x "$work/session.sh"

dbus-run-session -- "$root/scripts/with-xvfb" "$work/session.sh"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
