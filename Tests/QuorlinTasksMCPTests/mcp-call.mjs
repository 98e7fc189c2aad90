// Calls one tool of QuorlinTasksMCP with the official MCP client and prints its result as one JSON line:
// {"isError": ..., "text": ...}. The server gets this process's environment (QUORLIN_TASKS_URL, QUORLIN_TASKS_TOKEN ...).
// Usage: node mcp-call.mjs <QuorlinTasksMCP executable> <tool> <arguments as JSON>
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

const [, , serverPath, tool, args] = process.argv;
const transport = new StdioClientTransport({ command: serverPath, args: [], env: process.env, stderr: 'pipe' });
const client = new Client({ name: 'quorlin-mcp-call', version: '1.0.0' });
await client.connect(transport);
const result = await client.callTool({ name: tool, arguments: JSON.parse(args) });
console.log(JSON.stringify({ isError: result.isError === true, text: result.content?.[0]?.text ?? '' }));
await client.close();
