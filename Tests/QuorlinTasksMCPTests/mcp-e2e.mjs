// Drives QuorlinTasksMCP with the official MCP client against a running task API.
// Usage: node mcp-e2e.mjs <QuorlinTasksMCP executable>
// MCP_SERVER_ENV holds a JSON object of environment variables for the server (task API URL or config folder, token, TZ).
// Prints one "ok - ..." line per check; the first failed check prints "not ok - ..." and exits with status 1.
import assert from 'node:assert/strict';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { ListResourcesResultSchema, McpError } from '@modelcontextprotocol/sdk/types.js';
import Ajv2020 from 'ajv/dist/2020.js';

const [, , serverPath] = process.argv;
const serverEnv = JSON.parse(process.env.MCP_SERVER_ENV ?? '{}');

let current = '';
async function check(name, body) {
  current = name;
  await body();
  console.log(`ok - ${name}`);
}

// The one text block of a tool result.
function textOf(result) {
  assert.equal(result.content.length, 1);
  assert.equal(result.content[0].type, 'text');
  return result.content[0].text;
}

function expectSuccess(result) {
  assert.notEqual(result.isError, true, `tool failed: ${result.content?.[0]?.text}`);
  assert.equal(result.resultType, 'complete');
  assert.deepEqual(JSON.parse(textOf(result)), result.structuredContent);
  return result.structuredContent;
}

function expectToolError(result, text) {
  assert.equal(result.isError, true);
  assert.equal(result.structuredContent, undefined);
  assert.equal(textOf(result), text);
}

// Tomorrow at 17:00 local time, in the task channels' date form.
function tomorrowAtFive() {
  const date = new Date();
  date.setDate(date.getDate() + 1);
  date.setHours(17, 0, 0, 0);
  return date.toISOString().replace('.000Z', 'Z');
}

const transport = new StdioClientTransport({ command: serverPath, args: [], env: serverEnv, stderr: 'pipe' });
let serverStderr = '';
transport.stderr?.on('data', (chunk) => { serverStderr += chunk; });
const client = new Client({ name: 'quorlin-e2e', version: '1.0.0' });

try {
  await check('initialize', async () => {
    await client.connect(transport);
    assert.deepEqual(client.getServerVersion(), { name: 'quorlin-tasks', version: '1.0.0' });
    assert.deepEqual(client.getServerCapabilities(), { tools: {} });
    assert.match(client.getInstructions(), /^Use these tools when the user asks/);
  });

  await check('ping', async () => assert.deepEqual(await client.ping(), {}));

  let tools;
  await check('list tools', async () => {
    ({ tools } = await client.listTools());
    assert.deepEqual(tools.map((t) => t.name), ['task_create', 'task_list', 'task_get', 'task_update', 'task_delete']);
  });

  const ajv = new Ajv2020({ strict: true, allErrors: true });
  const validators = {};
  await check('input schemas are valid JSON Schema 2020-12', async () => {
    for (const tool of tools) {
      assert.equal(ajv.validateSchema(tool.inputSchema), true, `${tool.name}: ${ajv.errorsText(ajv.errors)}`);
      assert.equal(tool.inputSchema.additionalProperties, false, tool.name);
      validators[tool.name] = ajv.compile(tool.inputSchema);
    }
    assert.equal(validators.task_create({ text: 'x' }), true);
    assert.equal(validators.task_create({}), false);
    assert.equal(validators.task_create({ text: 'x', extra: 1 }), false);
    assert.equal(validators.task_list({}), true);
    assert.equal(validators.task_list({ status: 'Open' }), false);
    assert.equal(validators.task_update({ id: 'x', estimated_minutes: 0 }), false);
    assert.equal(validators.task_update({ id: 'x', remind_days_before: 0, priority: 'high' }), true);
    assert.equal(validators.task_update({ id: 'x', priority: 'urgent' }), false);
  });

  // Every call's arguments are checked against the tool's own schema first.
  const call = (name, args) => {
    if (!validators[name](args)) throw new Error(`${name} arguments do not fit the schema: ${ajv.errorsText(validators[name].errors)}`);
    return client.callTool({ name, arguments: args });
  };

  let first;
  await check('create a task from natural language', async () => {
    const before = tomorrowAtFive();
    first = expectSuccess(await call('task_create', { text: 'task call mom tomorrow at 5pm high priority', notes: 'Ask about Sunday' }));
    const after = tomorrowAtFive();
    assert.equal(first.title, 'call mom');
    assert.equal(first.priority, 'high');
    assert.equal(first.dueHasTime, true);
    assert.ok([before, after].includes(first.dueAt), `dueAt ${first.dueAt}, expected ${before}`);
    assert.equal(first.notes, 'Ask about Sunday');
    assert.equal(first.source, 'mcp');
    assert.match(first.id, /^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$/);
  });

  let second;
  await check('create a blocked task with a source and an external id', async () => {
    second = expectSuccess(await call('task_create', {
      text: 'Buy flowers', source: 'agent', external_id: 'ext-1', blocked_by_task_id: first.id.toLowerCase(),
    }));
    assert.equal(second.title, 'Buy flowers');
    assert.equal(second.source, 'agent');
    assert.equal(second.externalId, 'ext-1');
    assert.equal(second.blockedByTaskId, first.id);
    assert.equal(second.dueHasTime, false);
  });

  await check('create with the same source and external id updates that task', async () => {
    const again = expectSuccess(await call('task_create', { text: 'Buy tulips', source: 'agent', external_id: 'ext-1' }));
    assert.equal(again.id, second.id);
    assert.equal(again.title, 'Buy tulips');
  });

  await check('list open tasks', async () => {
    const { tasks } = expectSuccess(await call('task_list', {}));
    assert.deepEqual(tasks.map((t) => t.id).sort(), [first.id, second.id].sort());
  });

  await check('get one task', async () => {
    const got = expectSuccess(await call('task_get', { id: first.id }));
    assert.equal(got.id, first.id);
    assert.equal(got.title, 'call mom');
  });

  await check('update a task', async () => {
    const updated = expectSuccess(await call('task_update', {
      id: first.id, title: 'Call mom', estimated_minutes: 15, clear_notes: true, clear_priority: true,
    }));
    assert.equal(updated.title, 'Call mom');
    assert.equal(updated.estimatedMinutes, 15);
    assert.equal(updated.notes, undefined);
    assert.equal(updated.priority, undefined);
    assert.ok(updated.revision > first.revision);
  });

  await check('a blocked task cannot be completed: the task API says why', async () => {
    expectToolError(await call('task_update', { id: second.id, completed: true }), 'Complete the blocking task first.');
  });

  await check('complete a task and list it as completed', async () => {
    const done = expectSuccess(await call('task_update', { id: first.id, completed: true }));
    assert.match(done.completedAt, /Z$/);
    const { tasks } = expectSuccess(await call('task_list', { status: 'completed' }));
    assert.deepEqual(tasks.map((t) => t.id), [first.id]);
  });

  await check('delete a task', async () => {
    assert.deepEqual(expectSuccess(await call('task_delete', { id: second.id })), { deleted: true });
    const { tasks } = expectSuccess(await call('task_list', { status: 'all' }));
    assert.deepEqual(tasks.map((t) => t.id), [first.id]);
  });

  await check('bad arguments give error results', async () => {
    const bad = (name, args) => client.callTool({ name, arguments: args });
    expectToolError(await bad('task_create', {}), 'text is required');
    expectToolError(await bad('task_create', { text: '   ' }), 'text is required');
    expectToolError(await bad('task_create', { text: 'x', blocked_by_task_id: 'first' }), 'blocked_by_task_id must be a task UUID');
    expectToolError(await bad('task_list', { status: 'Open' }), 'status must be open, completed, or all');
    expectToolError(await bad('task_get', { id: 'x' }), 'id must be a task UUID');
    expectToolError(await bad('task_get', {}), 'id must be a task UUID');
    expectToolError(await bad('task_update', { id: first.id }), 'Provide at least one field to update');
    expectToolError(await bad('task_delete', { id: 42 }), 'id must be a task UUID');
  });

  await check('task API refusals give error results', async () => {
    const missing = '00000000-0000-4000-8000-000000000000';
    expectToolError(await client.callTool({ name: 'task_get', arguments: { id: missing } }), 'Task not found.');
    const refused = await client.callTool({ name: 'task_update', arguments: { id: first.id, priority: 'urgent' } });
    assert.equal(refused.isError, true);
  });

  await check('unknown tool and unknown method are protocol errors', async () => {
    await assert.rejects(client.callTool({ name: 'task_archive', arguments: {} }),
      (e) => e instanceof McpError && e.code === -32602 && /Unknown tool/.test(e.message));
    await assert.rejects(client.request({ method: 'resources/list', params: {} }, ListResourcesResultSchema),
      (e) => e instanceof McpError && e.code === -32601);
  });

  await check('end of input ends the server with status 0', async () => {
    const child = transport._process; // the client ends its stdin, then waits up to 2 s before a SIGTERM
    await client.close();
    assert.equal(child.exitCode, 0, `exit ${child.exitCode}, signal ${child.signalCode}`);
    assert.equal(serverStderr, '');
  });
} catch (error) {
  console.log(`not ok - ${current}: ${error?.stack ?? error}`);
  if (serverStderr) console.log(`server stderr: ${serverStderr}`);
  await client.close().catch(() => {});
  process.exit(1);
}
