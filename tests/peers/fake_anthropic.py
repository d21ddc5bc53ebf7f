#!/usr/bin/env python3
"""A scripted stand-in for the Messages API on loopback, so tests can run the
real Claude Code CLI offline and get transcripts of a known shape.

Usage: fake_anthropic.py SCRIPT.json [--port-file FILE] [--log FILE]

The script is a JSON object:
  {"conversations": [{"match": "text", "turns": [[block, ...], ...]}, ...],
   "default": [block, ...], "usage": {...}, "model": "name", "delay_ms": 0}

A request belongs to the first conversation whose "match" text occurs in the
text of its first user message (so a subagent's prompt can pick its own
script); its turn is the number of assistant messages already in the request.
A conversation may set its own "delay_ms" (a slow subagent).
A block is {"text": "..."}, {"thinking": "..."} or
{"tool": "Name", "input": {...}}. Turns past the end, and requests no
conversation matches (title generation, quota checks), get "default".

The server prints nothing but its port (to --port-file, else stdout), answers
only on 127.0.0.1 and stops by itself after --lifetime seconds (default 300).
"""

import argparse
import itertools
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

_ids = itertools.count(1)


def _text_of(content):
    if isinstance(content, str):
        return content
    parts = []
    for block in content or []:
        if isinstance(block, dict) and block.get("type") == "text":
            parts.append(block.get("text", ""))
    return "\n".join(parts)


class Script:
    def __init__(self, data):
        self.conversations = data.get("conversations", [])
        self.default = data.get("default", [{"text": "OK."}])
        self.usage = data.get("usage", {})
        self.model = data.get("model")
        self.delay = data.get("delay_ms", 0) / 1000.0

    def reply_for(self, request):
        messages = request.get("messages", [])
        first_user = next((m for m in messages if m.get("role") == "user"), None)
        first_text = _text_of(first_user.get("content")) if first_user else ""
        turn = sum(1 for m in messages if m.get("role") == "assistant")
        for conv in self.conversations:
            if conv.get("match", "") in first_text:
                turns = conv.get("turns", [])
                delay = conv.get("delay_ms")
                if turn < len(turns):
                    return turns[turn], conv.get("model"), delay
                return conv.get("after", self.default), conv.get("model"), delay
        return self.default, None, None


def _blocks(spec):
    out = []
    for item in spec:
        if "tool" in item:
            out.append({"type": "tool_use", "id": "toolu_fake%06d" % next(_ids),
                        "name": item["tool"], "input": item.get("input", {})})
        elif "thinking" in item:
            out.append({"type": "thinking", "thinking": item["thinking"],
                        "signature": "fake"})
        else:
            out.append({"type": "text", "text": item.get("text", "")})
    return out


def _usage(script, request, blocks):
    base = {"input_tokens": 100 + len(request.get("messages", [])),
            "cache_creation_input_tokens": 20, "cache_read_input_tokens": 300,
            "output_tokens": 10 * len(blocks) + 5}
    base.update(script.usage)
    return base


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    script = None
    log_file = None

    def log_message(self, fmt, *args):
        pass

    def _log(self, entry):
        if self.log_file:
            with open(self.log_file, "a") as f:
                f.write(json.dumps(entry) + "\n")

    def _send_json(self, status, obj):
        body = json.dumps(obj).encode()
        self.send_response(status)
        self.send_header("content-type", "application/json")
        self.send_header("content-length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_HEAD(self):
        self.send_response(200)
        self.send_header("content-length", "0")
        self.end_headers()

    def do_GET(self):
        self._send_json(200, {"data": [], "has_more": False})

    def do_POST(self):
        length = int(self.headers.get("content-length") or 0)
        raw = self.rfile.read(length) if length else b""
        try:
            request = json.loads(raw or b"{}")
        except ValueError:
            request = {}
        path = self.path.split("?")[0]
        if path.endswith("/count_tokens"):
            self._send_json(200, {"input_tokens": 1000})
            return
        if not path.endswith("/v1/messages"):
            self._send_json(200, {})
            return
        spec, model_override, delay_ms = self.script.reply_for(request)
        blocks = _blocks(spec)
        model = model_override or self.script.model or request.get("model") or "claude-fake"
        delay = self.script.delay if delay_ms is None else delay_ms / 1000.0
        if delay:
            time.sleep(delay)
        usage = _usage(self.script, request, blocks)
        stop = "tool_use" if any(b["type"] == "tool_use" for b in blocks) else "end_turn"
        msg_id = "msg_fake%06d" % next(_ids)
        self._log({"path": path, "model": model, "stream": bool(request.get("stream")),
                   "first": _text_of(next((m.get("content") for m in request.get("messages", [])
                                           if m.get("role") == "user"), ""))[:200],
                   "reply": [b["type"] + ":" + b.get("name", "") for b in blocks],
                   "mcp_tools": [t.get("name") for t in request.get("tools", [])
                                 if str(t.get("name", "")).startswith("mcp__")]})
        if not request.get("stream"):
            self._send_json(200, {"id": msg_id, "type": "message", "role": "assistant",
                                  "model": model, "content": blocks, "stop_reason": stop,
                                  "stop_sequence": None, "usage": usage})
            return
        self.send_response(200)
        self.send_header("content-type", "text/event-stream")
        self.send_header("cache-control", "no-cache")
        self.send_header("connection", "close")
        self.end_headers()
        self.close_connection = True

        def event(name, data):
            self.wfile.write(("event: %s\ndata: %s\n\n" % (name, json.dumps(data))).encode())

        start_usage = dict(usage, output_tokens=1)
        event("message_start", {"type": "message_start", "message": {
            "id": msg_id, "type": "message", "role": "assistant", "model": model,
            "content": [], "stop_reason": None, "stop_sequence": None, "usage": start_usage}})
        for i, b in enumerate(blocks):
            if b["type"] == "tool_use":
                event("content_block_start", {"type": "content_block_start", "index": i,
                                              "content_block": dict(b, input={})})
                event("content_block_delta", {"type": "content_block_delta", "index": i,
                                              "delta": {"type": "input_json_delta",
                                                        "partial_json": json.dumps(b["input"])}})
            elif b["type"] == "thinking":
                event("content_block_start", {"type": "content_block_start", "index": i,
                                              "content_block": {"type": "thinking",
                                                                "thinking": "", "signature": ""}})
                event("content_block_delta", {"type": "content_block_delta", "index": i,
                                              "delta": {"type": "thinking_delta",
                                                        "thinking": b["thinking"]}})
                event("content_block_delta", {"type": "content_block_delta", "index": i,
                                              "delta": {"type": "signature_delta",
                                                        "signature": "fake"}})
            else:
                event("content_block_start", {"type": "content_block_start", "index": i,
                                              "content_block": {"type": "text", "text": ""}})
                event("content_block_delta", {"type": "content_block_delta", "index": i,
                                              "delta": {"type": "text_delta", "text": b["text"]}})
            event("content_block_stop", {"type": "content_block_stop", "index": i})
        event("message_delta", {"type": "message_delta",
                                "delta": {"stop_reason": stop, "stop_sequence": None},
                                "usage": {"output_tokens": usage["output_tokens"]}})
        event("message_stop", {"type": "message_stop"})
        self.wfile.flush()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("script")
    parser.add_argument("--port-file")
    parser.add_argument("--log")
    parser.add_argument("--lifetime", type=float, default=300.0)
    args = parser.parse_args()
    with open(args.script) as f:
        Handler.script = Script(json.load(f))
    Handler.log_file = args.log
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    port = server.server_address[1]
    if args.port_file:
        with open(args.port_file + ".tmp", "w") as f:
            f.write(str(port))
        import os
        os.rename(args.port_file + ".tmp", args.port_file)
    else:
        print(port, flush=True)
    timer = threading.Timer(args.lifetime, server.shutdown)
    timer.daemon = True
    timer.start()
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
