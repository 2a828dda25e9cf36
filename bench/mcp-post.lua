-- POST one JSON-RPC ping per connection, with the bearer token from
-- MCP_TOKEN (ignored by the SDK's server).
wrk.method = "POST"
wrk.body = '{"jsonrpc":"2.0","id":1,"method":"ping"}'
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Accept"] = "application/json, text/event-stream"
wrk.headers["Authorization"] = "Bearer " .. (os.getenv("MCP_TOKEN") or "")
wrk.headers["Connection"] = "close"
